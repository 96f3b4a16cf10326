local m = 3000
local a = {}
local seed = 42
for i = 1, m do
  seed = (seed * 16807) % 2147483647
  a[i] = seed
end
for i = m - 1, 1, -1 do
  for j = 1, i do
    if a[j] > a[j + 1] then
      a[j], a[j + 1] = a[j + 1], a[j]
    end
  end
end
local ok = 1
for i = 2, m do
  if a[i - 1] > a[i] then ok = 0 end
end
print(ok, a[1], a[m])
