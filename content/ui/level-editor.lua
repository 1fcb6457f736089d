UIEvents ("ui/level-editor-events.lua");

CreateComp ("Marker", "centre");
SetProperty ("inherit", "LayoutCentre");
SetProperty ("marker.area_width", 1024);
SetProperty ("marker.area_height", 768);

CreateComp ("Marker", "layout");
SetProperty ("inherit", "LayoutFrame");
SetProperty ("parent", "centre");
SetProperty ("marker.area_width", 1024);
SetProperty ("marker.area_height", 768);

CreateComp ("NinePatch", "panel");
SetProperty ("inherit", "PanelDark");
SetProperty ("parent", "layout");
SetProperty ("position", 0, 0.86);
SetProperty ("ninepatch.client_size", 976, 60);

CreateComp ("Marker", "mode");
SetProperty ("parent", "layout");
SetProperty ("position", 0.12, 0.93);

CreateComp ("Button", "Save");
SetProperty ("inherit", "ButtonSmall");
SetProperty ("parent", "layout");
SetProperty ("position", 0.3, 0.93);
SetProperty ("button.text", "Save");

CreateComp ("Button", "Load");
SetProperty ("inherit", "ButtonSmall");
SetProperty ("parent", "layout");
SetProperty ("position", 0.39, 0.93);
SetProperty ("button.text", "Load");

CreateComp ("Button", "Switch");
SetProperty ("inherit", "ButtonSmall");
SetProperty ("parent", "layout");
SetProperty ("position", 0.48, 0.93);
SetProperty ("button.text", "Mode");

CreateComp ("Button", "New");
SetProperty ("inherit", "ButtonSmall");
SetProperty ("parent", "layout");
SetProperty ("position", 0.57, 0.93);
SetProperty ("button.text", "Clear");

CreateComp ("Textbox", "Hint");
SetProperty ("inherit", "TextSmall");
SetProperty ("parent", "layout");
SetProperty ("position", 0.625, 0.895);
SetProperty ("textbox.textbox_width", "230");
SetProperty ("textbox.text", "F1: keys. Escape: hide or show this panel.");

CreateComp ("Button", "Back");
SetProperty ("inherit", "ButtonBack");
SetProperty ("parent", "layout");
SetProperty ("position", 0.95, 0.93);
