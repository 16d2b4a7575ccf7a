local shared = {"a", "b"}
settings = {plist = {First = shared, Second = shared, Nested = {Inner = {Deeper = {true}}}}}
