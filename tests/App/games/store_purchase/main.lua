-- Buys "pro" in the first run and restores it in the second; the game's ledger carries the
-- purchase from one run to the next.
local store = require("store")
local marker = system.pathForFile("store-first-run.txt", system.DocumentsDirectory)
local firstRun = io.open(marker, "r") == nil

local function check(condition, what)
	if not condition then
		print("check failed: " .. what)
		os.exit(1)
	end
end

local function onTransaction(event)
	local t = event.transaction
	print(string.format("transaction %s %s %s", t.state, t.errorType, tostring(t.productIdentifier)))
	if t.state == "purchased" and firstRun then
		check(t.receipt ~= nil and t.identifier ~= nil and t.date ~= nil, "a purchase has a receipt, id and date")
		store.finishTransaction(t)
		local file = io.open(marker, "w")
		file:write(t.identifier)
		file:close()
		print("first run bought pro")
	elseif t.state == "restored" then
		local file = io.open(marker, "r")
		local bought = file:read("*a")
		file:close()
		check(t.originalIdentifier == bought, "the restore names the first run's purchase")
		check(t.originalReceipt ~= nil, "the restore carries the original receipt")
		store.finishTransaction(t)
		print("second run restored pro")
	end
end

check(store.target == "apple" and store.availableStores.apple and store.availableStores["local"], "the store is offered")
check(store.isActive == false, "no store before init")
store.init("apple", onTransaction)
check(store.isActive and store.canLoadProducts, "init activates the local store")

store.loadProducts({ "pro", "tip", "none" }, function(event)
	check(#event.products == 2, "two products")
	check(event.products[1].localizedPrice == "$2.99", "a price for the locale")
	check(event.invalidProducts[1] == "none", "an unknown product is invalid")
	print("products loaded")
	if firstRun then
		store.purchase({ "tip", "pro" })
	else
		store.restore()
	end
end)
