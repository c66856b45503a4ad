; The automaker's defaults for Windows NT 3.51.
[Settings]
Templates=Templates
RunUnattended=0
[Automaker]
Shell=ProgMan
