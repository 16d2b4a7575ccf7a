// Vyr::UIGameViews: the local game service's views (sign-in, the dashboard, leaderboards,
// achievements, challenges, the matchmakers) drawn over the game by the declarative UI kit,
// the one on top of the service's shown views at a time. Like the alerts, nothing waits for
// them: a button hands its answer to the service, whose handlers reach the game later. The
// service's access point is drawn too: a badge in its corner while it is active and no view is
// up; a click on it opens the dashboard, and every other event goes on to the game.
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
	// What draws the access point's badge; it lives no longer than this.
	std::unique_ptr<MWindowOverlay> MakeAccessPointOverlay(SDL_Window* window);

private:
	struct Views;
	struct Badge;
	class BadgeOverlay;
	std::shared_ptr<Views> fViews;
	std::shared_ptr<Badge> fBadge;
};

} // namespace Vyr
