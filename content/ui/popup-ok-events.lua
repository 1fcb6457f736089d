-- ui/popup-ok.lua's events: a message over the screen below; "Ok", or Return, closes it.
-- The sender sends "text" with the message before pushing it.

-- The box as ui/popup-ok.lua lays it out, in the layout's units (1024 x 768): its inner
-- size, where the text starts and where the button stands.
local AREA_HEIGHT = 768;
local CLIENT_WIDTH, CLIENT_HEIGHT = 520, 180;
local TEXT_Y, OK_Y = 0.43, 0.59;
-- The least room between the text's last line and the button.
local TEXT_MARGIN = 12;
-- The most the box grows: its frame stays within the layout's height.
local MOST_GROWTH = AREA_HEIGHT - CLIENT_HEIGHT - 96;

-- The box grows with its text: the lines that would reach the button push the text up
-- and the button down by half each, and the box grows by both, centred where it was.
function FitToText ()
	local layout = GetProperty ("layout:height") or 0;
	local text = GetProperty ("Text:height") or 0;
	local ok = GetProperty ("Ok:height") or 0;
	local growth = 0;
	if layout > 0 then
		local unit = AREA_HEIGHT / layout;
		local text_end = TEXT_Y * AREA_HEIGHT + text * unit + TEXT_MARGIN;
		local ok_top = OK_Y * AREA_HEIGHT - ok * unit / 2;
		growth = math.min (math.max (0, math.ceil (text_end - ok_top)), MOST_GROWTH);
	end
	SetProperty ("frame:ninepatch.client_size", CLIENT_WIDTH, CLIENT_HEIGHT + growth);
	SetProperty ("Text:position.y", TEXT_Y - growth / 2 / AREA_HEIGHT);
	SetProperty ("Ok:position.y", OK_Y + growth / 2 / AREA_HEIGHT);
end

function OnLoad ()
end

function OnScreenMessage (message, value)
	if message == "text" then
		SetProperty ("Text:textbox.text", value or "");
		FitToText ();
	end
end

function OnKeyDown (key)
	if key == "RETURN" then
		PopScreen ();
	end
end

function OnClick (name)
	if name == "Ok" then
		PopScreen ();
	end
end
