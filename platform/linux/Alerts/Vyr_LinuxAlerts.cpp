#include "linux/Alerts/Vyr_LinuxAlerts.h"

#include "Events/Vyr_ServiceEvent.h"
#include "Lua/Vyr_LuaReference.h"

#include "lua.h"

namespace Vyr
{

namespace
{

// The alert's answer as the script sees it.
class AlertCompletionEvent : public CompletionEvent
{
public:
	AlertCompletionEvent(int buttonIndex, bool cancelled) :
		fButtonIndex(buttonIndex),
		fCancelled(cancelled)
	{
	}

	int Push(lua_State* L) const override
	{
		CompletionEvent::Push(L);
		lua_pushinteger(L, fButtonIndex + 1);
		lua_setfield(L, -2, "index");
		lua_pushstring(L, fCancelled ? "cancelled" : "clicked");
		lua_setfield(L, -2, "action");
		return 1;
	}

private:
	int fButtonIndex;
	bool fCancelled;
};

// The message without the chunk positions of code that has no source ("?:0: ").
std::string WithoutUnknownPositions(const char* message)
{
	std::string text = message != nullptr ? message : "";
	static const std::string kUnknown = "?:0: ";
	for (size_t at = text.find(kUnknown); at != std::string::npos; at = text.find(kUnknown, at))
	{
		text.erase(at, kUnknown.size());
	}
	return text;
}

} // namespace

struct LinuxAlerts::OpenAlert
{
	AlertRequest request;
	std::unique_ptr<LuaResource> listener;
	// The alert's handle: a serial number, never an address a later alert could have again.
	uintptr_t serial = 0;
};

LinuxAlerts::LinuxAlerts() :
	fDriver(&fHeadless)
{
}

LinuxAlerts::~LinuxAlerts() = default;

void* LinuxAlerts::Show(const char* title, const char* message, const char** buttonLabels, int count,
	LuaResource* listener)
{
	std::unique_ptr<LuaResource> owned(listener);
	if (fOpen != nullptr)
	{
		return nullptr;
	}
	AlertRequest request;
	request.title = title != nullptr ? title : "";
	request.message = message != nullptr ? message : "";
	for (int i = 0; i < count; ++i)
	{
		request.buttonLabels.push_back(buttonLabels[i] != nullptr ? buttonLabels[i] : "");
	}
	fOpen = std::make_unique<OpenAlert>();
	fOpen->request = request;
	fOpen->listener = std::move(owned);
	fOpen->serial = ++fSerial;
	void* handle = reinterpret_cast<void*>(fOpen->serial);
	fDriver->Present(request);
	// A driver that answered at once has closed it already; the script still gets a handle.
	return handle;
}

void LinuxAlerts::Cancel(void* alert, int buttonIndex)
{
	if (alert != nullptr && fOpen != nullptr && reinterpret_cast<uintptr_t>(alert) == fOpen->serial)
	{
		fDriver->Dismiss();
		Complete(buttonIndex, true);
	}
}

const AlertRequest* LinuxAlerts::GetOpenAlert() const
{
	return fOpen != nullptr ? &fOpen->request : nullptr;
}

void LinuxAlerts::Complete(int buttonIndex, bool cancelled)
{
	if (fOpen == nullptr)
	{
		return;
	}
	// Closed before the listener runs, so that the listener may show the next alert.
	std::unique_ptr<OpenAlert> closed = std::move(fOpen);
	if (closed->listener != nullptr)
	{
		closed->listener->DispatchEvent(AlertCompletionEvent(buttonIndex, cancelled));
	}
}

bool LinuxAlerts::ShowRuntimeError(const char* title, const char* message)
{
	AlertRequest request;
	request.title = title != nullptr ? title : "";
	request.message = WithoutUnknownPositions(message);
	request.buttonLabels = {"OK"};
	return fDriver->PresentRuntimeError(request);
}

} // namespace Vyr
