#pragma once

#include <QtCore/qglobal.h>

// The library is built with hidden visibility; only the test API and the hidapi functions are
// exported, so the codec compiled into it never clashes with the program's own copy.
#if defined(HIDSIMULATOR_LIBRARY)
#define HIDSIMULATOR_EXPORT Q_DECL_EXPORT
#else
#define HIDSIMULATOR_EXPORT Q_DECL_IMPORT
#endif
