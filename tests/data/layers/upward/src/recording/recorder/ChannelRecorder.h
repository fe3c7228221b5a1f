#pragma once
#include "engine/channel/ChannelEngine.h"
#include "platform/Thread.h"
