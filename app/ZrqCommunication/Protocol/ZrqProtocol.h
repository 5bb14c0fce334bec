#pragma once

// The device protocol module: frame codec, vocabulary texts and request builders.
#include "ZrqMessageGeneric.h"
#include "ZrqProtocolBuilders.h"
#include "ZrqProtocolCodec.h"
#include "ZrqProtocolVocabulary.h"
