local fns = {}
function fns.f0(x) return x end
function fns.f1(x) return 2 * x end
function fns.f2(x) return 3 * x end
local s = 0
for i = 1, 300000 do s = s + fns["f" .. tostring(i % 3)](i) end
print(s)
