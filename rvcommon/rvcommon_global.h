/*
 * Exports the marked classes while the library is built, imports them elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(RVCOMMON_LIBRARY)
#define RVCOMMON_EXPORT Q_DECL_EXPORT
#else
#define RVCOMMON_EXPORT Q_DECL_IMPORT
#endif
