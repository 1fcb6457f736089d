-- ui/fw/screen-browser-events.lua
--
-- The screen browser: every registered screen in "Screens"; "Edit" shows the picked one
-- as it stands (Escape comes back to the list); "Back" leaves the browser. The screen's
-- code fills the list and acts on "Edit" and Escape.

function OnLoad ()
end

function OnClick (name)
	if name == "Back" then
		PopScreen ();
	end
end
