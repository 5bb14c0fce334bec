#pragma once

#include <QtCore/qglobal.h>

// The library is built with hidden visibility; only the test API and the hidapi functions are
// exported, so that preloaded under the program it stands in for hidapi and nothing else.
#if defined(HIDSIMULATOR_LIBRARY)
#define HIDSIMULATOR_EXPORT Q_DECL_EXPORT
#else
#define HIDSIMULATOR_EXPORT Q_DECL_IMPORT
#endif
