-- The base class of provider modules.
local Prototype = require("OrvanePrototype")

return Prototype:newClass("OrvaneProvider")
