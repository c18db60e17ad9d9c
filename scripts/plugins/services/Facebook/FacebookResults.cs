using System;
using System.Collections.Generic;

// The graph service's typed results; members are named after the service's keys, which the
// mapping matches. The text form is the record as indented JSON.
public class FacebookResultBase
{
    public override string ToString()
    {
        try
        {
            string json = JsonCodec.writeValue(this);
            string formatted = json != null ? JsonFormatter.formatText(json) : null;
            return formatted ?? string.Empty;
        }
        catch (Exception)
        {
            return string.Empty;
        }
    }
}

// The current user's profile ("me").
public class FacebookMeResult : FacebookResultBase
{
    public class Location : FacebookResultBase
    {
        public string id;
        public string name;
    }

    public class Hometown : FacebookResultBase
    {
        public string id;
        public string name;
    }

    public string id;
    public string name;
    public string first_name;
    public string middle_name;
    public string last_name;
    public string link;
    public string username;
    public string gender;
    public string locale;
    public string email;
    public string birthday;
    public string updated_time;
    public double timezone;
    public bool verified;
    public Location location;
    public Hometown hometown;
}

public class FacebookFriend : FacebookResultBase
{
    public string id;
    public string name;
}

public class FacebookResultsPaging : FacebookResultBase
{
    public string next;
    public string previous;
}

// The friends list ("me/friends").
public class FacebookFriendsResult : FacebookResultBase
{
    public List<FacebookFriend> data;
    public FacebookResultsPaging paging;

    public FacebookFriendsResult()
    {
        data = new List<FacebookFriend>();
    }
}
