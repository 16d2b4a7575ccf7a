return { second = require("loop_second") }
