local name = "/tmp/lua_bench_files.txt"
local f = io.open(name, "w")
for i = 1, 500000 do f:write("line ", i, "\n") end
f:close()
local n, t = 0, 0
for l in io.lines(name) do n = n + 1; t = t + #l end
print(n, t)
