-- Runs one of our plug-ins in Ardour, headless (ardour7-lua, dummy audio backend):
-- makes a session at a tempo, puts the plug-in on a MIDI track (instrument) or on
-- an audio track playing an audio region (effect), and then exports a range of
-- the session to a WAV file and/or writes what the host knows of each parameter.
--
-- Driven by vellicor-hosttest through these environment variables:
--   VELLICOR_HT_SESSION  folder for the new session (must not exist)
--   VELLICOR_HT_FORMAT   LV2 or VST3
--   VELLICOR_HT_PLUGIN   the LV2 URI or the VST3 plug-in name
--   VELLICOR_HT_EDITION  instrument or fx
--   VELLICOR_HT_RATE     sample rate
--   VELLICOR_HT_BLOCK    the backend's block size
--   VELLICOR_HT_BPM      session tempo
--   VELLICOR_HT_START    first sample of the range (song position)
--   VELLICOR_HT_LENGTH   length of the range in samples
--   VELLICOR_HT_EXPORT   folder to export the range to (optional)
--   VELLICOR_HT_PRESET   export preset id (float WAV, shipped beside this script)
--   VELLICOR_HT_REPORT   file for the parameter report (optional)
--   VELLICOR_HT_SET      parameters to set before the export (optional):
--                        "Name=value;Name=value", each value as the host's control takes it
-- Progress goes to standard output as "vellicor-hosttest: ..." lines; the
-- driver trusts the "exported" and "reported" lines, not the exit status, since
-- the host may crash while it closes.

local function env (name)
	local value = os.getenv (name)
	if value == nil or value == "" then return nil end
	return value
end

local function say (...)
	io.stdout:write ("vellicor-hosttest: " .. table.concat ({...}, " ") .. "\n")
	io.stdout:flush ()
end

local function fail (what)
	say ("error", what)
	io.stdout:flush ()
	os.exit (2)
end

local cfg = {
	session = env ("VELLICOR_HT_SESSION"),
	format  = env ("VELLICOR_HT_FORMAT"),
	plugin  = env ("VELLICOR_HT_PLUGIN"),
	edition = env ("VELLICOR_HT_EDITION"),
	rate    = tonumber (env ("VELLICOR_HT_RATE") or "48000"),
	block   = tonumber (env ("VELLICOR_HT_BLOCK") or "1024"),
	bpm     = tonumber (env ("VELLICOR_HT_BPM") or "120"),
	start   = tonumber (env ("VELLICOR_HT_START") or "0"),
	length  = tonumber (env ("VELLICOR_HT_LENGTH") or "0"),
	export  = env ("VELLICOR_HT_EXPORT"),
	preset  = env ("VELLICOR_HT_PRESET"),
	report  = env ("VELLICOR_HT_REPORT"),
	set     = env ("VELLICOR_HT_SET"),
}
if not (cfg.session and cfg.format and cfg.plugin and cfg.edition) then
	fail ("VELLICOR_HT_SESSION, _FORMAT, _PLUGIN and _EDITION are required")
end
local pluginType = (cfg.format == "VST3") and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2

-- Engine and session ---------------------------------------------------------

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
if backend:isnil () then fail ("no dummy audio backend") end
backend:set_sample_rate (cfg.rate)
backend:set_buffer_size (cfg.block)

if not create_session (cfg.session, "hosttest", cfg.rate) then fail ("cannot create the session") end
say ("session", Session:nominal_sample_rate (), Session:get_block_size ())

local tempoMap = Temporal.TempoMap.fetch_writable ()
tempoMap:set_tempo (Temporal.Tempo (cfg.bpm, cfg.bpm, 4), Temporal.timepos_t (0))
Temporal.TempoMap.update (tempoMap)

-- The plug-in on its track -----------------------------------------------------

local plugin
if cfg.edition == "instrument" then
	local info = ARDOUR.LuaAPI.new_plugin_info (cfg.plugin, pluginType)
	if info:isnil () then fail ("plug-in not found: " .. cfg.plugin) end
	local tracks = Session:new_midi_track (
		ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2),
		true, info, nil, nil, 1, "Instrument", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	if tracks:size () ~= 1 then fail ("cannot add the MIDI track") end
	plugin = tracks:front ():the_instrument ()
else
	local track = Session:new_audio_track (2, 2, nil, 1, "Effect", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
	if cfg.length > 0 then
		-- The effect plays over an audio region: a sine bounced on a scratch track,
		-- covering the whole range. The driver hands the same audio to the headless host.
		local scratch = Session:new_audio_track (2, 2, nil, 1, "Source", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
		local sine = ARDOUR.LuaAPI.new_plugin (Session, "SinGen", ARDOUR.PluginType.Lua, "")
		if sine:isnil () then fail ("no sine generator") end
		ARDOUR.LuaAPI.set_processor_param (sine, 0, 440)
		ARDOUR.LuaAPI.set_processor_param (sine, 1, -12)
		scratch:add_processor_by_index (sine, 0, nil, true)
		local region = scratch:bounce_range (cfg.start, cfg.start + cfg.length, ARDOUR.InterThreadInfo (), sine, true, "input")
		if region:isnil () then fail ("cannot bounce the input region") end
		scratch:remove_processor (sine, nil, true)
		scratch:set_active (false, nil)
		for i = 0, 1 do
			local source = region:source (i)
			if source:isnil () then fail ("the input region is not stereo") end
			say ("input", source:to_filesource ():path ())
		end
		-- Regions fade in and out over 64 samples by default: the headless host hears the
		-- source as it is, so the track must play it as it is.
		local audio = region:to_audioregion ()
		audio:set_fade_in_active (false)
		audio:set_fade_out_active (false)
		track:playlist ():add_region (region, Temporal.timepos_t (cfg.start), 1, false)
	end

	plugin = ARDOUR.LuaAPI.new_plugin (Session, cfg.plugin, pluginType, "")
	if plugin:isnil () then fail ("plug-in not found: " .. cfg.plugin) end
	if track:add_processor_by_index (plugin, 0, nil, true) ~= 0 then fail ("cannot add the plug-in") end
end
if plugin:isnil () then fail ("the plug-in is not on its track") end
local insert = plugin:to_insert ()
say ("plugin", insert:plugin (0):name (), "in", insert:input_streams ():n_audio (), insert:input_streams ():n_midi (),
	"out", insert:output_streams ():n_audio (), insert:output_streams ():n_midi ())

-- Parameters the case sets, found by name as the host shows them.
if cfg.set then
	local automatable = insert:to_automatable ()
	for name, value in string.gmatch (cfg.set, "([^;=]+)=([^;]+)") do
		local control = nil
		for param in automatable:all_automatable_params ():iter () do
			local c = automatable:automation_control (param, false)
			if not c:isnil () and c:desc ().label == name then control = c end
		end
		if control == nil then fail ("no parameter " .. name) end
		control:set_value (tonumber (value), PBD.GroupControlDisposition.NoGroup)
		say ("set", name, tostring (control:get_value ()))
	end
end

-- Let the plug-in run a little so that anything it announces (or is sent) has arrived.
ARDOUR.LuaAPI.usleep (200000)

-- What the host knows of each parameter --------------------------------------

if cfg.report then
	local out = io.open (cfg.report, "w")
	if not out then fail ("cannot write " .. cfg.report) end
	local automatable = insert:to_automatable ()
	for param in automatable:all_automatable_params ():iter () do
		local control = automatable:automation_control (param, false)
		if not control:isnil () then
			local d = control:desc ()
			local points = {}
			if d.scale_points then
				for label, value in d.scale_points:iter () do points[#points + 1] = label .. "=" .. tostring (value) end
			end
			out:write (table.concat ({ d.label, tostring (d.normal), tostring (control:get_value ()),
				tostring (d.lower), tostring (d.upper), tostring (d.toggled), tostring (d.integer_step),
				table.concat (points, "|") }, "\t") .. "\n")
		end
	end
	out:close ()
	say ("reported", cfg.report)
end

-- The range, exported -------------------------------------------------------

if cfg.export then
	local export = Session:simple_export ()
	export:set_name ("render")
	export:set_folder (cfg.export)
	export:set_range (cfg.start, cfg.start + cfg.length)
	if not export:set_preset (cfg.preset or "") then fail ("no export preset " .. tostring (cfg.preset)) end
	if not export:run_export () then fail ("export failed") end
	say ("exported", cfg.export)
end

close_session ()
say ("closed")
quit ()
