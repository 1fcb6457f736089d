-- ui/profiles.lua's events: the players' profiles. The list shows every profile's name
-- (each is made active in turn to read it, then the chosen one is active again); a click
-- on a line makes that profile active. "New" and "Delete" open their screens over this
-- one, and the list follows what they did; "Ok" saves and closes.

local shown_count = -1;
local shown_active = -1;
-- Whether a screen over this one was up (and not leaving) at the last update.
local covered = false;

-- The list as it now stands, read back from it, for the log: its lines and the chosen one.
local function PrintListed ()
	local lines = {};
	local line = GetProperty ("ProfileList:listbox.line[0]") or "";
	while line ~= "" do
		lines[#lines + 1] = "'" .. line .. "'";
		line = GetProperty ("ProfileList:listbox.line[" .. #lines .. "]") or "";
	end
	local selected = GetProperty ("ProfileList:listbox.selected") or -1;
	local chosen = GetProperty ("ProfileList:listbox.line[" .. selected .. "]") or "";
	Print ("Profiles listed: " .. table.concat (lines, ", ") .. "; chosen: '" .. chosen .. "'.\n");
end

local function Refresh ()
	local active = GetProfile ();
	local n = GetNumberOfProfiles ();
	ClearListbox ("ProfileList");
	for i = 0, n - 1 do
		SetProfile (i);
		local name = GetProfileValue ("!INFO", "name", "value") or "";
		if name == "" then
			name = "Player " .. (i + 1);
		end
		AddListboxLine ("ProfileList", name);
	end
	if active >= 0 then
		SetProfile (active);
	end
	SetProperty ("ProfileList:listbox.selected", active);
	SetProperty ("Delete:active", n > 0);
	shown_count = n;
	shown_active = active;
	PrintListed ();
end

-- A screen over this one that is up and not on its way out.
local function IsCovered ()
	return not IsTopScreen () and not IsScreenLeaving (PeekScreen (0));
end

function OnLoad ()
end

function OnEnter ()
	covered = false;
	Refresh ();
end

-- "NewProfile" and "DeleteProfile" change the profiles while this screen stays entered,
-- and a change there may keep the count and the active position as they were (the last
-- profile deleted and an unnamed one made in its place; that one replaced by a new
-- profile): the list is read again as soon as the screens over this one start to leave,
-- and whenever the count or the active position changes.
function OnUpdate ()
	local now_covered = IsCovered ();
	if (covered and not now_covered) or GetNumberOfProfiles () ~= shown_count or GetProfile () ~= shown_active then
		Refresh ();
	end
	covered = now_covered;
end

function OnClick (name)
	if name == "ProfileList" then
		local line = GetProperty ("ProfileList:listbox.selected") or -1;
		if line >= 0 and line < GetNumberOfProfiles () and line ~= GetProfile () then
			SetProfile (line);
			Refresh ();
		end
	elseif name == "New" then
		PushScreen ("NewProfile");
	elseif name == "Delete" then
		PushScreen ("DeleteProfile");
	elseif name == "Ok" then
		SaveProfiles ();
		PopScreen ();
	end
end
