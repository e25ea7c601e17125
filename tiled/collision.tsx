<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="collision" tilewidth="40" tileheight="40" tilecount="2" columns="2">
 <image source="collision.png" width="80" height="40"/>
</tileset>
