// Written as the settings code lands.
