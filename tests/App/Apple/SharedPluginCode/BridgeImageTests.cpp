/*
 * Tests the bridge's two image functions, getImageBrightness and saveGrayScale, on small PNG files
 * of one colour written into the host's bundle folder. Results are checked through the returned
 * number, the bytes of the saved file and the host's log. Files that cannot be read or written
 * must not raise Lua errors, but an option of the wrong type must.
 */
#include "BridgeFixture.h"

#include "CGImage.h"

#include <fstream>

namespace VyrTest
{
namespace
{

class BridgeImages : public BridgeFixture
{
protected:
	std::string WriteImage(const std::string& name, const CGColor& color, int width = 4, int height = 3)
	{
		std::string path = host.bundle + "/" + name;
		Data png = CGImage::fill(color, static_cast<long long>(width), static_cast<long long>(height)).pngData();
		// The temporary stream closes at the end of this statement, so the file is complete before
		// its path is returned.
		std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
		return path;
	}

	double Brightness(const std::string& path)
	{
		lua_getglobal(host.L, "bridge");
		lua_getfield(host.L, -1, "getImageBrightness");
		lua_pushstring(host.L, path.c_str());
		EXPECT_EQ(lua_pcall(host.L, 1, 1, 0), 0);
		double value = lua_tonumber(host.L, -1);
		// Removes the result and the bridge table. lua_pcall leaves one value even when it fails,
		// so the count holds either way.
		lua_pop(host.L, 2);
		return value;
	}

	static Data Read(const std::string& path)
	{
		std::ifstream file(path, std::ios::binary);
		return Data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	}

	std::string Run(const std::string& chunk) { return host.Run(chunk); }
};

TEST_F(BridgeImages, BrightnessOfWhiteBlackRedAndAMissingFile)
{
	EXPECT_NEAR(Brightness(WriteImage("white.png", CGColor::genericRGB(1, 1, 1, 1))), 1.0, 1e-6);
	EXPECT_EQ(Brightness(WriteImage("black.png", CGColor::genericRGB(0, 0, 0, 1))), 0.0);
	// Only the red channel contributes: 0.299 * 1 + 0.587 * 0 + 0.114 * 0 = 0.299.
	EXPECT_NEAR(Brightness(WriteImage("red.png", CGColor::genericRGB(1, 0, 0, 1))), 0.299, 1e-6);
	// A file that is missing or is not an image gives 0, the same answer as a black one.
	EXPECT_EQ(Brightness(host.bundle + "/missing.png"), 0.0);
	std::ofstream(host.bundle + "/garbage.png") << "not an image";
	EXPECT_EQ(Brightness(host.bundle + "/garbage.png"), 0.0);
}

TEST_F(BridgeImages, GrayScaleDefaultsMatchTheExplicitOptions)
{
	// Outputs a and b show that the defaults equal contrast 1.2, brightness 0.4 and saturation 1.
	// Outputs c and d show that one option may be given alone and that a numeric string is
	// accepted.
	std::string input = WriteImage("grey.png", CGColor::genericRGB(0.2, 0.4, 0.6, 1), 5, 2);
	ASSERT_EQ(Run("local input = '" + input + "'\n"
											  "bridge.saveGrayScale(input, input .. '.a.png')\n"
											  "bridge.saveGrayScale(input, input .. '.b.png', {contrast = 1.2, brightness = 0.4, saturation = 1})\n"
											  "bridge.saveGrayScale(input, input .. '.c.png', {contrast = 2})\n"
											  "bridge.saveGrayScale(input, input .. '.d.png', {contrast = 2, brightness = '0.4'})"),
		"");
	Data a = Read(input + ".a.png");
	// Read returns no bytes for a missing file, so without this check two missing outputs would
	// compare equal.
	ASSERT_FALSE(a.empty());
	EXPECT_EQ(a, Read(input + ".b.png"));
	EXPECT_EQ(Read(input + ".c.png"), Read(input + ".d.png"));
	// Contrast 2 must change the bytes; otherwise the equalities above would also hold if the
	// options were ignored.
	EXPECT_NE(a, Read(input + ".c.png"));
	CGImage image = CGImage::imagePNG(a);
	EXPECT_EQ(image.width, 5);
	EXPECT_EQ(image.height, 2);
	EXPECT_EQ(image.colorSpace, KXImageColorSpace::gray);
	EXPECT_NE(host.log.find("Grayscale image saved to: " + input + ".a.png"), std::string::npos);
}

TEST_F(BridgeImages, GrayScaleFailuresLogAndLeaveTheOutputAlone)
{
	std::string output = host.bundle + "/kept.png";
	std::ofstream(output) << "earlier";
	// A failed load or save is reported in the log only, so the chunk itself still succeeds.
	ASSERT_EQ(Run("bridge.saveGrayScale('" + host.bundle + "/missing.png', '" + output + "')"), "");
	EXPECT_NE(host.log.find("Failed to load image from path: " + host.bundle + "/missing.png"), std::string::npos);
	std::string input = WriteImage("in.png", CGColor::genericRGB(1, 1, 1, 1));
	ASSERT_EQ(Run("bridge.saveGrayScale('" + input + "', '" + host.bundle + "/no/such/folder/out.png')"), "");
	EXPECT_NE(host.log.find("Failed to save grayscale image to: "), std::string::npos);
	// Read before the last call, which names the same output file.
	Data kept = Read(output);
	EXPECT_EQ(std::string(kept.begin(), kept.end()), "earlier");
	EXPECT_NE(Run("bridge.saveGrayScale('" + input + "', '" + output + "', {contrast = {}})"), "")
		<< "a non-number option is an argument error";
}

} // namespace
} // namespace VyrTest
