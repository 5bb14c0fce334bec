/*
 * Exports marked symbols when the library is built, imports them elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(CORVAN_LIBRARY)
#define CORVAN_EXPORT Q_DECL_EXPORT
#else
#define CORVAN_EXPORT Q_DECL_IMPORT
#endif
