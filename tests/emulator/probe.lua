-- Reads the state that a program leaves on an emulated MCS-48 chip.
--
-- run_emulator.py puts a table PROBE in front of this script:
--   cpu       tag of the MCS-48 device (":maincpu", ":upi")
--   ramSize   bytes of internal RAM to print
--   after     emulated seconds to let the program run first
--   deadline  emulated seconds after which the state is printed anyway
--   stopPc    address of the loop on itself in which the program ends
--   host      optional: the host side of a UPI-41 (device, space, data and
--             command addresses, steps); one step per frame, so that every
--             write has reached the chip before the next step looks at it
-- Every line it prints starts with "PROBE"; the last one is "PROBE END".

local cpu = manager.machine.devices[PROBE.cpu]
local hostStep = 1
local finished = false

local function Say(...)
    print("PROBE " .. string.format(...))
end

-- One step of the host's conversation; true once every step is done.
local function RunHost()
    local host = PROBE.host
    if host == nil or hostStep > #host.steps then
        return true
    end
    local space = manager.machine.devices[host.device].spaces[host.space]
    local step = host.steps[hostStep]
    local status = space:read_u8(host.command)
    local ibf = (status & 2) ~= 0
    local obf = (status & 1) ~= 0
    if step[1] == "command" or step[1] == "data" then
        if ibf then return false end
        local address = step[1] == "command" and host.command or host.data
        space:write_u8(address, step[2])
        Say("HOST WRITE %s %02X", step[1], step[2])
    elseif step[1] == "read" then
        if not obf then return false end
        Say("HOST READ %02X", space:read_u8(host.data))
    elseif step[1] == "status" then
        if ibf then return false end
        Say("HOST STATUS %02X", status)
    end
    hostStep = hostStep + 1
    return false
end

local function Dump(late)
    local time = manager.machine.time
    Say("TIME %d %d", time.seconds, time.attoseconds)
    if late then Say("LATE") end
    for name, entry in pairs(cpu.state) do
        Say("STATE %s %d", name, entry.value)
    end
    local ram = cpu.spaces["data"]
    for address = 0, PROBE.ramSize - 1 do
        Say("RAM %d %d", address, ram:read_u8(address))
    end
    Say("END")
end

local function Seconds()
    local time = manager.machine.time
    return time.seconds + time.attoseconds * 1e-18
end

emu.register_frame_done(function()
    if finished then return end
    local now = Seconds()
    local hostDone = RunHost()
    local late = now >= PROBE.deadline
    if not late then
        if now < PROBE.after or not hostDone then return end
        -- Read only inside the final loop, outside any interrupt routine.
        if cpu.state["PC"].value ~= PROBE.stopPc or cpu.state["SP"].value ~= 0 then return end
    end
    finished = true
    Dump(late)
    manager.machine:exit()
end)
