for i = 1, 200000 do
  print("line " .. i .. ": " .. i * 3)
end
