-- One game, several scenarios: the test names the scenario (a module beside this one).
local scenario = os.getenv("GAMECENTER_SCENARIO")
require("harness").run(require(scenario))
