local Greeter = {
  -- Only functions: live reload may replace them in the table other modules hold.
  __reload = true,
}

function Greeter.Hello(environment)
  print("Greeter: hello from the '" .. tostring(environment) .. "' build")
end

return Greeter
