// Vyr::UIGameViews: the local game service's views (sign-in, the dashboard, leaderboards,
// achievements, challenges, the matchmakers) drawn over the game by the declarative UI kit,
// the one on top of the service's shown views at a time. Like the alerts, nothing waits for
// them: a button hands its answer to the service, whose handlers reach the game later.
#pragma once

#include <memory>

struct SDL_Window;

namespace Kit::Games
{
class Service;
}

namespace Vyr
{

class MWindowOverlay;

class UIGameViews
{
public:
	explicit UIGameViews(Kit::Games::Service& service);
	~UIGameViews();
	UIGameViews(const UIGameViews&) = delete;
	UIGameViews& operator=(const UIGameViews&) = delete;

	// On each frame's turn: follows the service's shown views.
	void RunFrame();
	// What draws the views over the window; it lives no longer than this.
	std::unique_ptr<MWindowOverlay> MakeOverlay(SDL_Window* window);

private:
	struct Views;
	std::shared_ptr<Views> fViews;
};

} // namespace Vyr
