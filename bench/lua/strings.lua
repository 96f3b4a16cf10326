local t = {}
for i = 1, 1000000 do t[#t + 1] = string.char(97 + i % 26) end
local a = table.concat(t)
local n, p = 0, 1
while true do
  local q = string.find(a, "xyz", p, true)
  if not q then break end
  n = n + 1; p = q + 1
end
local c = 0
for i = 1, 500000 do
  if string.sub(a, i, i + 1) == "ab" then c = c + 1 end
end
print(#a, n, c)
