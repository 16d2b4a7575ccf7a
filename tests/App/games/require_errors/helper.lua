-- A module that needs a module the game does not have.
local missing = require("helper.needs.this")
return missing
