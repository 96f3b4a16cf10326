local s = 0
for i = 1, 10000000 do
  local x = i * 2 + 1
  if x > 100 then s = s + x / 3 else s = s - 1 end
end
print(math.floor(s))
