local s = 0
for i = 1, 100000 do
  local a = string.format("%10.3f", i / 7)
  local b = string.format("%8.2f", i * 0.75)
  s = s + #a + #b
  print(string.format("%8.3f", i / 30))
end
print(s)
