local n = 2000000
local flag = {}
for i = 0, n do flag[i] = 0 end
local count = 0
for i = 2, n do
  if flag[i] == 0 then
    count = count + 1
    for j = i * i, n, i do flag[j] = 1 end
  end
end
local m = 100000
local a = {}
local seed = 42
for i = 1, m do
  seed = (seed * 1103515245 + 12345) % 2147483648
  a[i] = seed
end
local gap = m // 2
while gap > 0 do
  for i = gap + 1, m do
    local t = a[i]
    local j = i
    while j > gap and a[j - gap] > t do
      a[j] = a[j - gap]
      j = j - gap
    end
    a[j] = t
  end
  gap = gap // 2
end
local ok = 1
for i = 2, m do if a[i - 1] > a[i] then ok = 0 end end
print(count, ok)
