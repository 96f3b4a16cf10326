local t = {}
for i = 1, 200000 do t[#t + 1] = tostring(i % 10) .. "," end
local a = table.concat(t)
local u = {}
for i = 1, 200000 do u[#u + 1] = string.sub(a, i, i) end
local b = table.concat(u)
local c = {}
for k = 0, 9 do c[k] = {} end
for i = 1, 200000 do local e = c[i % 10]; e[#e + 1] = "ab" end
print(#a, #b, #table.concat(c[3]), string.sub(b, 199990, 199999))
