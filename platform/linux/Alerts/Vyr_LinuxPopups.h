// Vyr::LinuxPopups: the mail and message composers and the store pages of the Linux host.
// The composers are stand-ins: they record what a script filled in and stay open until
// the host or a test closes them. The store pages open as web pages through the host's
// URL opener.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct lua_State;

namespace Vyr
{

struct PopupAttachment
{
	std::string name;
	std::string mimeType;
	std::string bytes;
};

struct PopupRequest
{
	std::string name; // "mail" or "sms"
	std::vector<std::string> to;
	std::vector<std::string> cc;
	std::vector<std::string> bcc;
	std::string subject;
	std::string body;
	bool isBodyHtml = false;
	std::vector<PopupAttachment> attachments;
};

class LinuxPopups
{
public:
	// Opens a URL and answers whether it could; the platform's OpenURL.
	using URLOpener = std::function<bool(const char* url)>;
	// The user's country code ("US"); empty when unknown.
	using CountryCode = std::function<std::string()>;

	LinuxPopups(URLOpener openURL, CountryCode country) :
		fOpenURL(std::move(openURL)),
		fCountry(std::move(country))
	{
	}

	// Whether the stand-in composers take mail and messages (off until a host or test says so).
	bool canSendMail = false;
	bool canSendText = false;

	bool CanShow(const char* name) const;
	bool Show(lua_State* L, const char* name, int optionsIndex);

	// The composer on screen, or null.
	const PopupRequest* GetOpenComposer() const { return fOpen ? &fOpenRequest : nullptr; }
	// The user sent or dismissed the composer: it closes, with any result.
	void CloseComposer() { fOpen = false; }
	// Every composer shown, in order.
	const std::vector<PopupRequest>& GetShown() const { return fShown; }

	// The store page of an app id for a country code; the id is percent-encoded.
	static std::string StorePageURL(const std::string& appId, const std::string& country, bool review);

private:
	bool ShowMail(lua_State* L, int optionsIndex);
	bool ShowText(lua_State* L, int optionsIndex);
	bool ShowStorePage(lua_State* L, int optionsIndex, bool review);
	void Present(PopupRequest request);

	URLOpener fOpenURL;
	CountryCode fCountry;
	bool fOpen = false;
	PopupRequest fOpenRequest;
	std::vector<PopupRequest> fShown;
};

} // namespace Vyr
