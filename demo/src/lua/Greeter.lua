local Greeter = {}

function Greeter.Hello(environment)
  print("Greeter: hello from the '" .. tostring(environment) .. "' build")
end

return Greeter
