// The views are one root: the error report when one came (it covers the window and takes
// every input), else a clear layer that presents the kit's alert while one is open. Buttons
// only record what was pressed; RunFrame hands it on, outside the kit's input handling, so a
// listener may show the next alert at once.

#include "linux/SDL/Vyr_UIAlertDriver.h"

#include "linux/Alerts/Vyr_LinuxAlerts.h"
#include "linux/SDL/Vyr_UIWindowOverlay.h"

#include "Host.h"
#include "Views.h"

#include <memory>
#include <optional>
#include <string>

namespace Vyr
{

namespace
{

// Tabs (the traceback's indent) as spaces: the kit's fonts draw a tab as a box.
std::string Readable(const std::string& text)
{
	std::string readable;
	for (char c : text)
	{
		if (c == '\t')
		{
			readable += "    ";
		}
		else
		{
			readable += c;
		}
	}
	return readable;
}

// U+200B ZERO WIDTH SPACE: a line may break after it, and it draws nothing.
const char kBreakOpportunity[] = "\xE2\x80\x8B";

// The text with a break opportunity after each character of every word wider than the line,
// so that a long path or name wraps at the report's edge instead of running past it.
std::string Breakable(UI::TextSystem& system, const std::string& text, const UI::Font& font, double width)
{
	std::string breakable;
	size_t at = 0;
	while (at < text.size())
	{
		size_t end = text.find_first_of(" \n", at);
		end = end == std::string::npos ? text.size() : end;
		const std::string word = text.substr(at, end - at);
		if (!word.empty() && width > 0 && system.layout(word, font, std::nullopt, std::nullopt)->size.width > width)
		{
			for (size_t i = 0; i < word.size(); ++i)
			{
				breakable += word[i];
				// Between characters, never inside one's UTF-8 bytes.
				if (i + 1 < word.size() && (static_cast<unsigned char>(word[i + 1]) & 0xc0) != 0x80)
				{
					breakable += kBreakOpportunity;
				}
			}
		}
		else
		{
			breakable += word;
		}
		if (end < text.size())
		{
			breakable += text[end];
		}
		at = end + 1;
	}
	return breakable;
}

} // namespace

struct UIAlertDriver::Views
{
	explicit Views(UIAlertDriver& driver) :
		driver(driver),
		text(std::make_shared<UI::TextSystem>()),
		host([this]
			{ return Body(); },
			{}, UI::HostOptions{nullptr, nullptr, nullptr, text})
	{
	}

	bool IsActive() const { return alertShown || report.has_value(); }

	UI::View Body()
	{
		using namespace UI;
		if (report)
		{
			return Report();
		}
		View root = Fill(Color::clear());
		if (!alert)
		{
			return root;
		}
		std::vector<AlertButton> buttons;
		for (size_t i = 0; i < alert->buttonLabels.size(); ++i)
		{
			buttons.push_back({alert->buttonLabels[i], ButtonRole::none, [this, i]
				{ answer = int(i); }});
		}
		// The kit closes the alert before it runs the button's action; an alert without buttons
		// gets the kit's own, which answers as the first.
		Binding<bool> shown([this]
			{ return alertShown; },
			[this](bool up)
			{
				if (!up && alertShown)
				{
					alertShown = false;
					answer = 0;
				}
				host.markDirty();
			});
		return std::move(root).alert(alert->title, shown, std::move(buttons), alert->message);
	}

	UI::View Report()
	{
		using namespace UI;
		View body = GeometryReader([this](const GeometryProxy& area)
			{ return Message(area.size); });
		View box = VStack(StackOptions{Alignment::leading(), 10.0},
			Text(report->title).font(Font::system(17, FontWeight::semibold)), std::move(body),
			Button(
				"OK",
				[this]
				{
					if (driver.fQuit)
					{
						driver.fQuit();
					}
				},
				ButtonRole::cancel)
				.frame(FrameSpec{{}, 44.0, {}, infinity, {}, {}, {}}))
					   .padding(16)
					   .background(Color::whiteColor())
					   .cornerRadius(12)
					   .padding(20);
		return ZStack(Fill(Color::black().opacity(0.5)), std::move(box));
	}

	// The message and traceback, scrolled in the space between the title and the button;
	// a line under them says so when they are taller than that space.
	UI::View Message(UI::Size area)
	{
		using namespace UI;
		const Font font = Font::system(13);
		const std::string message = Breakable(*text, Readable(report->message), font, area.width);
		const FrameSpec wide{{}, {}, {}, infinity, {}, {}, Alignment::leading()};
		View scrolled = ScrollView(Text(message).font(font).multilineTextAlignment(TextAlignment::leading).frame(wide));
		if (text->layout(message, font, area.width, std::nullopt)->size.height <= area.height)
		{
			return scrolled;
		}
		return VStack(StackOptions{Alignment::leading(), 6.0}, std::move(scrolled),
			Text("Scroll for the rest of the report").font(Font::system(12)).foregroundColor(Color::gray()));
	}

	UIAlertDriver& driver;
	// Shared with the host, so that the report measures its text as the host sets it.
	std::shared_ptr<UI::TextSystem> text;
	UI::Host host;
	UIWindowOverlay* overlay = nullptr;
	std::optional<AlertRequest> alert;
	bool alertShown = false;
	// The 0-based button pressed, not yet handed on; -1 when none.
	int answer = -1;
	std::optional<AlertRequest> report;
	bool reportAnnounced = false;
};

UIAlertDriver::UIAlertDriver(LinuxAlerts& alerts) :
	fAlerts(alerts),
	fViews(std::make_shared<Views>(*this))
{
}

UIAlertDriver::~UIAlertDriver() = default;

void UIAlertDriver::Present(const AlertRequest& alert)
{
	fViews->alert = alert;
	fViews->alertShown = true;
	fViews->answer = -1;
	fViews->host.markDirty();
}

void UIAlertDriver::Dismiss()
{
	fViews->alertShown = false;
	fViews->answer = -1;
	fViews->host.markDirty();
}

bool UIAlertDriver::PresentRuntimeError(const AlertRequest& alert)
{
	// The first report stays: the game is stopped after it, and what follows is in the log.
	if (!fViews->report)
	{
		fViews->report = alert;
		fViews->host.markDirty();
	}
	return false;
}

void UIAlertDriver::RunFrame()
{
	if (fViews->answer >= 0)
	{
		const int answer = fViews->answer;
		fViews->answer = -1;
		fAlerts.Complete(answer, false);
	}
	if (fViews->report && !fViews->reportAnnounced)
	{
		fViews->reportAnnounced = true;
		if (fReportShown)
		{
			fReportShown();
		}
	}
	fViews->host.queue().drain();
	if (fViews->host.update() && fViews->overlay)
	{
		fViews->overlay->MarkStale();
	}
}

std::unique_ptr<MWindowOverlay> UIAlertDriver::MakeOverlay(SDL_Window* window)
{
	auto overlay = std::make_unique<UIWindowOverlay>(fViews->host, window, [views = fViews]
		{ return views->IsActive(); });
	fViews->overlay = overlay.get();
	return overlay;
}

bool UIAlertDriver::HasReportedError() const
{
	return fViews->report.has_value();
}

} // namespace Vyr
