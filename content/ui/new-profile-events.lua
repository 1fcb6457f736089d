-- ui/new-profile.lua's events: a name for a new profile. "Ok", or Return while the screen
-- is up, adds it (it becomes the active profile) when the name is valid, else says why
-- in a popup (the name box has the keys again once the popup closes).

-- Set once the profile is added: a Return held down repeats, and the screen takes a
-- while to leave.
local added = false;

local function Confirm ()
	if added then
		return;
	end
	local text = GetProperty ("Name:editbox.text") or "";
	local why = ProfileNameRefusal (text);
	if not why then
		added = true;
		AddProfile (text);
		SaveProfiles ();
		PopScreen ();
	else
		SendScreenMessage ("PopupOk", "text", "That name cannot be used: " .. why .. ".");
		PushScreen ("PopupOk");
	end
end

function OnLoad ()
end

function OnEnter ()
	added = false;
	SetProperty ("Name:editbox.text", "");
	SetUIFocus ("Name");
end

-- Return in the name box reports a click on the box, as a tap on it does: the key
-- itself tells them apart.
function OnKeyDown (key)
	if key == "RETURN" then
		Confirm ();
	end
end

function OnClick (name)
	if name == "Ok" then
		Confirm ();
	elseif name == "Cancel" then
		PopScreen ();
	end
end
