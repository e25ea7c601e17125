<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="tiles" tilewidth="40" tileheight="40" tilecount="3888" columns="144">
 <image source="../img/tiled.png" width="5760" height="1080"/>
</tileset>
