-- Requires the module that is still loading it.
return { first = require("loop_first") }
