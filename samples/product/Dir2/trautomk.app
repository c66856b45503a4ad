; The automaker's defaults for Windows NT 4.0 and later.
[Settings]
Templates=Templates
RunUnattended=0
[Automaker]
Shell=Explorer
