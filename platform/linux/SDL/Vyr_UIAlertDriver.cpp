// The views are one root: the error report when one came (it covers the window and takes
// every input), else a clear layer that presents the kit's alert while one is open. Buttons
// only record what was pressed; RunFrame hands it on, outside the kit's input handling, so a
// listener may show the next alert at once.

#include "linux/SDL/Vyr_UIAlertDriver.h"

#include "linux/Alerts/Vyr_LinuxAlerts.h"
#include "linux/SDL/Vyr_UIWindowOverlay.h"

#include "Host.h"
#include "Views.h"

#include <optional>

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

} // namespace

struct UIAlertDriver::Views
{
	explicit Views(UIAlertDriver& driver) :
		driver(driver),
		host([this]
			{ return Body(); })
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
		const FrameSpec wide{{}, {}, {}, infinity, {}, {}, Alignment::leading()};
		View text = Text(Readable(report->message))
						.font(Font::system(13))
						.multilineTextAlignment(TextAlignment::leading)
						.frame(wide);
		View box = VStack(StackOptions{Alignment::leading(), 10.0},
			Text(report->title).font(Font::system(17, FontWeight::semibold)), ScrollView(std::move(text)),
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

	UIAlertDriver& driver;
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
