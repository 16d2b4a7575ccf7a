-- A module whose own code fails: its error keeps this file's line.
local settings = nil
return settings.volume
