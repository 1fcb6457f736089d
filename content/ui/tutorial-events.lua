-- ui/tutorial.lua's events: five pages of how to play, each a picture and a few lines.
-- A page about something the campaign opens later says in which mission it opens, as
-- the page is there from the start. "Prev" and "Next" turn the pages; "Back" closes
-- the screen.

local PAGES = {
	{ title = "Moving", picture = "ui/gfx/howto-move.png",
	  text = "Drag from a trooper to draw its path. It walks the line you drew and stops at its end." },
	{ title = "Firing and targets", picture = "ui/gfx/howto-fire.png",
	  text = "Troopers fire by themselves at any alien in range. From chapter 1, mission 3 (Marked) on, or once you have played an extra mission, tap an alien to make it the primary target of every trooper that can reach it." },
	{ title = "The field shop", picture = "ui/gfx/howto-shop.png",
	  text = "Kills earn money. From chapter 1, mission 3 (Marked) on, tap your base to open the field shop and spend it on repairs and new troopers. Missions you win stock it with more." },
	{ title = "Tactical mode", picture = "ui/gfx/howto-tactical.png",
	  text = "From chapter 1, mission 6 (Tactics) on, or once you have played an extra mission, the pause button in the top left corner freezes the battle. Draw paths and mark targets in peace, then tap play." },
	{ title = "Powerups", picture = "ui/gfx/howto-powerups.png",
	  text = "Now and then a fallen alien leaves a powerup behind. Tap it to collect it before it fades." },
};

local page = 1;

local function ShowPage ()
	local p = PAGES[page];
	SetProperty ("PageTitle:textbox.text", p.title);
	SetProperty ("PageText:textbox.text", p.text);
	SetProperty ("Picture:image.bitmap", p.picture);
	SetProperty ("PageNumber:textbox.text", page .. " / " .. #PAGES);
	SetProperty ("Prev:active", page > 1);
	SetProperty ("Next:active", page < #PAGES);
end

function OnLoad ()
	ShowPage ();
end

function OnEnter ()
	page = 1;
	ShowPage ();
end

function OnClick (name)
	if name == "Back" then
		PopScreen ();
	elseif name == "Next" and page < #PAGES then
		page = page + 1;
		ShowPage ();
	elseif name == "Prev" and page > 1 then
		page = page - 1;
		ShowPage ();
	end
end
