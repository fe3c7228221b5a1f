#pragma once
#include "platform/Thread.h"
