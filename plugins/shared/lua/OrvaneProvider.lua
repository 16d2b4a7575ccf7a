-- The base class of provider modules: the table given to new (name, publisherId)
-- becomes the provider instance.
local Prototype = require("OrvanePrototype")

return Prototype:newClass("OrvaneProvider", { shouldNewConvertFirstParameterToInstance = true })
