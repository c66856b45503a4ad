# (version reading and comparison)
