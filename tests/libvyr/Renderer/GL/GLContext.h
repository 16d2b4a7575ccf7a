#pragma once

// The headless GL context of a test process, made on first use; tests that need it skip
// with the reason when no EGL display can be made.

#include "linux/EGL/Vyr_EGLHost.h"

#include <gtest/gtest.h>

#include <string>

namespace GLTest
{

constexpr int kWidth = 64;
constexpr int kHeight = 64;

inline Vyr::EGLHost* Host(std::string* reason = nullptr)
{
	static std::string sError;
	// Kept for the whole process: Mesa leaks a block when its display is terminated,
	// which would trip the leak checker at exit.
	static Vyr::EGLHost* sHost = Vyr::EGLHost::Create(kWidth, kHeight, sError).release();
	if (reason)
	{
		*reason = sError;
	}
	return sHost;
}

} // namespace GLTest

#define VYR_REQUIRE_GL_CONTEXT() \
	do \
	{ \
		std::string reason_; \
		if (!GLTest::Host(&reason_)) \
		{ \
			GTEST_SKIP() << "no OpenGL ES context: " << reason_; \
		} \
	} while (0)
