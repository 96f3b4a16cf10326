local data = {1, "one", 2, "two", 3, "three", 4, "four", 5, "five",
              6, "six", 7, "seven", 8, "eight", 9, "nine", 10, "ten"}
local s = 0
for k = 1, 200000 do
  local pos = 1
  for j = 1, 10 do
    local a = data[pos]; local b = data[pos + 1]; pos = pos + 2
    s = s + a + #b
  end
end
print(s)
