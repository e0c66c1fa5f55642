#pragma once
// Test programs add GoogleTest, which every test file includes. QtTest stays out: Qt
// defines its build and source folders per target, and a precompiled header is refused
// by a target whose definitions differ from those it was made with.
#include "CorePch.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
