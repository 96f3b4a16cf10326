local t = "the quick brown fox jumps over the lazy dog"
local n = 0
for i = 1, 1000000 do
  local p = i % 39 + 1
  local w = string.sub(t, p, p + 4)
  if string.find(t, w, 1, true) == p then n = n + 1 end
  if string.upper(w) == "QUICK" then n = n + #string.sub(w, 1, 2) end
  if string.sub(w, -1) == " " then n = n + 3 end
end
print(n)
