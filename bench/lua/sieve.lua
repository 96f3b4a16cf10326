local n = 5000000
local flag = {}
for i = 0, n do flag[i] = 0 end
local primes = 0
for i = 2, n do
  if flag[i] == 0 then
    primes = primes + 1
    for j = i * i, n, i do flag[j] = 1 end
  end
end
print(primes)
