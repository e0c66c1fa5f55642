#pragma once
#include "GuiPch.h"
#include "TestPch.h"
