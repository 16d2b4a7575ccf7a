// The Linux host's popups: the mail and message composers record what a script filled in,
// one at a time; the store pages open through the URL opener with the app id encoded.
#include "LinuxHostGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

using Vyr::LinuxPopups;

// Exercises the popups both from C++ and from Lua. Show evaluates a Lua options expression and
// passes its stack index to the platform, while one test calls the native library from a script
// instead. Both routes end in the same popups object, which holds the open composer and the list
// of what was shown, so a composer opened by one call blocks later ones until CloseComposer. The
// store tests replace the URL opener with a shell script and then read back the addresses it was
// given.
class LinuxPopupsTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		fGame.Start();
		fGame.platform.GetPopups().canSendMail = true;
		fGame.platform.GetPopups().canSendText = true;
		// Each temporary stream closes at the end of its statement, so the bytes are on disk
		// before a test attaches the file.
		std::ofstream(fGame.platform.GetDirectories().PathForDocumentsFile("note.txt")) << "note bytes";
		std::ofstream(fGame.platform.GetDirectories().PathForDocumentsFile("shot.png")) << "png bytes";
	}
	void TearDown() override
	{
		std::filesystem::remove(fGame.platform.GetDirectories().PathForDocumentsFile("note.txt"));
		std::filesystem::remove(fGame.platform.GetDirectories().PathForDocumentsFile("shot.png"));
	}

	// Shows the popup with the options the Lua expression makes (nil for none).
	bool Show(const char* name, const char* options)
	{
		lua_State* L = fGame.runtime->L();
		const int top = lua_gettop(L);
		// EXPECT is used because ASSERT needs a void function. A "nil" expression still pushes one
		// value, so index -1 is valid below.
		EXPECT_EQ(0, luaL_dostring(L, (std::string("return ") + options).c_str())) << lua_tostring(L, -1);
		// Index 0 means no options. Otherwise the absolute index is passed, which stays right even
		// if more values are pushed on top of it.
		const bool shown = fGame.platform.ShowPopup(L, name, lua_isnil(L, -1) ? 0 : lua_gettop(L));
		lua_settop(L, top);
		return shown;
	}

	VyrTest::LinuxHostGame fGame;
};

TEST_F(LinuxPopupsTest, MailRecordsItsFieldsAndAttachments)
{
	// Mixed input on purpose: the number 7 is dropped from the recipients, a plain string for cc
	// becomes a list of one, and an empty bcc table gives an empty list.
	ASSERT_TRUE(Show("MAIL", R"({ to = { "a@example.com", 7, "b@example.com" }, cc = "c@example.com", bcc = {},
		subject = "Hi", body = "<b>x</b>", isBodyHtml = true,
		attachment = { { baseDir = system.DocumentsDirectory, filename = "shot.png", type = "image" },
		               { baseDir = system.DocumentsDirectory, filename = "note.txt" },
		               { baseDir = system.DocumentsDirectory, filename = "missing.txt" },
		               { baseDir = system.DocumentsDirectory, filename = "../../escape.txt" } } })"));
	const Vyr::PopupRequest* mail = fGame.platform.GetPopups().GetOpenComposer();
	ASSERT_NE(nullptr, mail);
	EXPECT_EQ("mail", mail->name);
	EXPECT_EQ((std::vector<std::string>{"a@example.com", "b@example.com"}), mail->to);
	EXPECT_EQ((std::vector<std::string>{"c@example.com"}), mail->cc);
	EXPECT_TRUE(mail->bcc.empty());
	EXPECT_EQ("Hi", mail->subject);
	EXPECT_TRUE(mail->isBodyHtml);
	// Four attachments go in and two come out: the missing file and the path that climbs out of
	// the folder are left out without failing the popup.
	ASSERT_EQ(2u, mail->attachments.size());
	EXPECT_EQ("shot.png", mail->attachments[0].name);
	EXPECT_EQ("image/png", mail->attachments[0].mimeType);
	EXPECT_EQ("png bytes", mail->attachments[0].bytes);
	// note.txt was given without a type, so it gets the fallback type.
	EXPECT_EQ("content/unknown", mail->attachments[1].mimeType);

	// One composer at a time; once closed another may open.
	EXPECT_FALSE(Show("sms", "nil"));
	fGame.platform.GetPopups().CloseComposer();
	// A number is not turned into text for the body: 12 leaves it empty.
	ASSERT_TRUE(Show("sms", R"({ to = "555", body = 12, subject = "ignored" })"));
	const Vyr::PopupRequest* text = fGame.platform.GetPopups().GetOpenComposer();
	EXPECT_EQ("sms", text->name);
	EXPECT_EQ((std::vector<std::string>{"555"}), text->to);
	EXPECT_EQ("", text->body);
	// The mail and the second sms count; the sms refused while the mail was open does not.
	EXPECT_EQ(2u, fGame.platform.GetPopups().GetShown().size());
}

TEST_F(LinuxPopupsTest, WhatCanBeShown)
{
	// Popup names match in any case, here "Mail" and "rateapp".
	EXPECT_TRUE(fGame.platform.CanShowPopup("Mail"));
	EXPECT_TRUE(fGame.platform.CanShowPopup("rateapp"));
	EXPECT_TRUE(fGame.platform.CanShowPopup("appStore"));
	EXPECT_FALSE(fGame.platform.CanShowPopup("camera"));
	EXPECT_FALSE(fGame.platform.CanShowPopup(nullptr));
	EXPECT_FALSE(Show("camera", "{}"));
	// The flag governs both the question and the act: mail is neither offered nor shown once it is
	// off.
	fGame.platform.GetPopups().canSendMail = false;
	EXPECT_FALSE(fGame.platform.CanShowPopup("mail"));
	EXPECT_FALSE(Show("mail", "{ to = 'a@example.com' }"));
	EXPECT_FALSE(fGame.platform.HidePopup("mail"));
}

TEST_F(LinuxPopupsTest, StorePagesOpenThroughTheURLOpenerAndReportItsAnswer)
{
	const std::string folder = std::filesystem::temp_directory_path() / "vyr-popups-opener";
	std::filesystem::create_directories(folder);
	const std::string opener = folder + "/opener", record = folder + "/record";
	// The script appends its first argument as one line, so several openings build up in the
	// record in order.
	std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record << "'\n";
	// Without the execute permission the script could not be started.
	std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
	fGame.platform.SetURLOpener(opener);
	const char* display = getenv("DISPLAY");
	// Copied into a string because the pointer from getenv may not survive the setenv below.
	const std::string savedDisplay = display != nullptr ? display : "";
	setenv("DISPLAY", ":99", 1);

	EXPECT_FALSE(Show("appStore", "{ iOSAppId = 12345 }")) << "the id must be a string";
	EXPECT_FALSE(Show("appStore", "nil"));
	EXPECT_TRUE(Show("appStore", "{ iOSAppId = '12345' }"));
	EXPECT_TRUE(Show("RATEAPP", "{ iOSAppId = '12345' }"));
	// A long id with URL syntax in it neither overflows nor changes the address.
	EXPECT_TRUE(Show("appStore", "{ iOSAppId = '1/../x?y=1#z' .. string.rep('9', 400) }"));
	// With no display the same valid id now fails, and the opener adds no line.
	unsetenv("DISPLAY");
	EXPECT_FALSE(Show("appStore", "{ iOSAppId = '12345' }")) << "what OpenURL answers";
	if (!savedDisplay.empty())
	{
		setenv("DISPLAY", savedDisplay.c_str(), 1);
	}

	std::ifstream opened(record);
	std::vector<std::string> lines;
	for (std::string line; std::getline(opened, line);)
	{
		lines.push_back(line);
	}
	// Six calls but three lines: the number id, the missing options and the call without a display
	// never reach the opener.
	ASSERT_EQ(3u, lines.size());
	const std::string region = LinuxPopups::StorePageURL("1", "", false).substr(23, 2);
	EXPECT_EQ("https://apps.apple.com/" + region + "/app/id12345", lines[0]);
	EXPECT_EQ(lines[0] + "?action=write-review", lines[1]);
	EXPECT_EQ(0u, lines[2].find("https://apps.apple.com/" + region + "/app/id1%2F..%2Fx%3Fy%3D1%23z999"));
	// This page has no query of its own, so a question mark could only have come from the id.
	EXPECT_EQ(std::string::npos, lines[2].find('?'));
	EXPECT_GT(lines[2].size(), 400u);
	std::filesystem::remove_all(folder);
}

TEST_F(LinuxPopupsTest, ScriptsShowPopupsThroughTheNativeLibrary)
{
	lua_State* L = fGame.runtime->L();
	// Lua evaluates the calls from left to right, so the mail composer is already open when sms is
	// tried, which is why sms gives false. The number id makes the last one false.
	ASSERT_EQ(0, luaL_dostring(L, "return tostring(native.canShowPopup('mail')) .. ' ' .. "
								  "tostring(native.showPopup('mail', { to = 'a@example.com', subject = 'Level 3' })) .. ' ' .. "
								  "tostring(native.showPopup('sms')) .. ' ' .. "
								  "tostring(native.showPopup('appStore', { iOSAppId = 5 }))"))
		<< lua_tostring(L, -1);
	EXPECT_STREQ("true true false false", lua_tostring(L, -1));
	const Vyr::PopupRequest* mail = fGame.platform.GetPopups().GetOpenComposer();
	ASSERT_NE(nullptr, mail);
	EXPECT_EQ("Level 3", mail->subject);
	EXPECT_EQ((std::vector<std::string>{"a@example.com"}), mail->to);
}

TEST(LinuxPopupsURLTest, TheCountryComesFromTheLocaleOrFallsBack)
{
	// The country is lower-cased for the address.
	EXPECT_EQ("https://apps.apple.com/de/app/id42", LinuxPopups::StorePageURL("42", "DE", false));
	EXPECT_EQ("https://apps.apple.com/us/app/id42", LinuxPopups::StorePageURL("42", "", false));
	// "D/E" is not a plain country code; falling back to us keeps its slash out of the path.
	EXPECT_EQ("https://apps.apple.com/us/app/id42", LinuxPopups::StorePageURL("42", "D/E", false));
}

} // namespace
