-- Without an account: the container is unavailable, so docInit fails without an error object and
-- docList answers with an error event instead of leaving the script waiting; the store still works.
local iCloud = require("plugin.iCloud")

local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

check(iCloud.identityToken() == nil, "no identity token")
iCloud.set("local", 1)
check(iCloud.get("local") == 1, "the store works locally")

iCloud.docInit({ onComplete = function(event)
	check(event.type == "docInit" and event.isError == true and event.error == nil and event.errorCode == nil, "docInit fails plainly")
	iCloud.docList({ onComplete = function(event)
		check(event.type == "docList" and event.isError == true and event.files == nil, "docList answers with an error")
		iCloud.docRead({ filename = "any.txt", onComplete = function(event)
			check(event.isError == true and event.contents == nil, "nothing is read")
			iCloud.recordAccountStatus({ onComplete = function(event)
				check(event.type == "recordGetAccountStatus" and event.status == "noAccount" and not event.isError, "no account")
				iCloud.recordFetch({ recordName = "any", onComplete = function(event)
					check(event.isError == true and event.errorCode == 9, "the private database needs an account")
					print("noaccount checks passed")
				end })
			end })
		end })
	end })
end })
